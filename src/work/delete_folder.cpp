/*
 * Deletes a folder depth-first through Platform: attributes are cleared before each removal, real
 * subfolders are emptied by recursion, links are removed without being followed, and the folder
 * itself goes last.
 */
#include "work/delete_folder.h"

#include "platform/platform.h"

namespace rpo {

void DeleteFolder(Platform& platform, const Text& folder) {
  if (const auto entries = platform.ListDirectory(folder)) {
    for (const DirEntry& entry : *entries) {
      if (entry.name == u"." || entry.name == u"..") continue;
      const Text path = folder + platform.Separator() + entry.name;
      if (entry.isDirectory && !entry.isLink) {
        platform.ClearAttributes(path, true);
        DeleteFolder(platform, path);
      } else if (entry.isDirectory) {
        // A link to a folder: remove the link, never what it points to.
        platform.ClearAttributes(path, true);
        // When RemoveDirectory fails, the link is deleted as a file instead.
        if (!platform.RemoveDirectory(path)) platform.DeleteFile(path);
      } else {
        platform.ClearAttributes(path, false);
        platform.DeleteFile(path);
      }
    }
  }
  // Runs even when listing failed; its result is ignored, like every removal here.
  platform.RemoveDirectory(folder);
}

}  // namespace rpo
