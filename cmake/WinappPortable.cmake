# The parts of the Win32 window that need no window (the grid's arithmetic, the scroll bars' scaling, the
# shown text of a cell): one library that the Windows build links into the window and that every build
# compiles and tests, so that the Linux builds (and the sanitizers of the asan preset) check them too.
rpo_add_library(rpoview_winapp_portable
  "${PROJECT_SOURCE_DIR}/src/winapp/cell_text.cpp"
  "${PROJECT_SOURCE_DIR}/src/winapp/grid_layout.cpp"
  "${PROJECT_SOURCE_DIR}/src/winapp/scroll_scale.cpp"
)
target_link_libraries(rpoview_winapp_portable PUBLIC rpoview_table)
