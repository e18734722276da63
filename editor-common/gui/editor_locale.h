#pragma once

namespace kestrel::editor {

// Makes the system's regional settings the default locale, or pt_BR, the
// region of the editors' users, when the system locale is C/POSIX.
void UseEditorLocale();

}  // namespace kestrel::editor
