// Hands memory freed in this process back to the system.
#pragma once

namespace kestrel::editor {

// The C library keeps the memory a program frees, to hand it out again; after the transient
// buffers of a large open (the file's bytes, its decoded text, the parser's work) that is tens of
// megabytes the editor would hold, unused, for the rest of the session. Called once such work is
// done; may run on any thread. Does nothing where the C library offers no way.
void ReturnFreedMemory();

}  // namespace kestrel::editor
