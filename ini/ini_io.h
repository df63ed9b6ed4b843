// Inside the INI library: the file's lines read from and written to an
// open handle.
#pragma once

#include <memory>
#include <string_view>

#include "ini/ini_file.h"
#include "platform/dos_files.h"

namespace qel {

// An object of no lines for the file: its name with ".INI" added when it
// has no extension.
std::unique_ptr<IniFile> IniObjectFor(std::string_view fileName, bool skipComments);

// Appends every line the object keeps; false on a read error or a full heap.
bool IniReadLines(IniFile& ini, dos::FileHandle handle);

// Every line with CR LF; false at the first failed or short write.
bool IniWriteLines(const IniFile& ini, dos::FileHandle handle);

}  // namespace qel
