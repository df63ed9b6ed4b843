// DOS attributes and times of host files: read-only is the owner's write
// permission; hidden, system and archive live in user.DOSATTRIB as "0x.."
// text; DOS times are local time.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/dos_attr.h"
#include "platform/dos_files.h"
#include "platform/dos_time.h"

namespace dos {

DosAttr HostAttributes(const std::string& hostPath, const struct stat& info);
// The same for the entry `name` of the open folder `folder` (at the host
// path `hostFolder`), links followed: through the folder where the host
// can, with no path to look up.
DosAttr HostAttributesAt(int folder, const std::string& hostFolder, const std::string& name,
                         const struct stat& info);
// Applies read-only, hidden, system and archive to the file `info` is the
// stat of; false when the host refused.
bool SetHostAttributes(const std::string& hostPath, const struct stat& info, DosAttr attr);
// The same for an open file, through its descriptor.
bool SetOpenFileAttributes(int fd, DosAttr attr);

DosDateTime DosTimeFromHost(time_t seconds);
// What a stat says of a file's identity, names and times.
FileStamp StampOf(const struct stat& info);
time_t HostTimeFromDos(DosDateTime time);

}  // namespace dos
