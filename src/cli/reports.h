#pragma once

namespace rpo {

class CheckRun;
class OutputSink;

// The three reports of a finished run. Where `namesAreBytes` (Linux), file names are written as the
// system's own bytes, so that a name that is not UTF-8 can still be used; the JSON report is always
// valid UTF-8.

// For people, in Russian: each file with its findings and counts, then the totals. Control characters
// of names and identifiers are shown by their codes, never sent to the terminal.
void WriteTextReport(const CheckRun& run, bool namesAreBytes, OutputSink& out);
// One line a finding (file, line, identifier, kind, detail) under a header line; RFC 4180 quoting.
void WriteCsvReport(const CheckRun& run, bool namesAreBytes, OutputSink& out);
// One object: "files" (each with its records and counts, or why it was not read) and "findings".
void WriteJsonReport(const CheckRun& run, OutputSink& out);

}  // namespace rpo
