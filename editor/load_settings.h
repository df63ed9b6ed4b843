// Filling the working records before the form is shown: from QEL.INI when
// the program search finds it, otherwise from the defaults, TEMP and a
// search for the archiver programs. Directories get their trailing "\" and
// become ErrorMarker when they do not exist; an unknown archiver kind
// becomes ArchiverMarker.
#pragma once

namespace qel::editor {

// Both end the program through ExitEditor when QEL.INI is found but
// cannot be loaded.
void LoadCommonSettings();
void LoadProductSettings();

}  // namespace qel::editor
