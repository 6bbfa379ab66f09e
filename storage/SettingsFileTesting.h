#pragma once

#include <QtGlobal>

#include <functional>

// For tests only: lets a test break a save half-way, the way a full disk would.
namespace SettingsFileTesting {

// Called by SaveSettings after each field has been written to the new file (and flushed), with
// the number of record bytes written so far. Returning false makes that write count as failed.
// An empty hook (the default) is never called.
using WriteHook = std::function<bool(qint64 bytesWritten)>;
void setWriteHook(WriteHook hook);

}  // namespace SettingsFileTesting
