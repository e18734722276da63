// kestrel-guia-pdf.so: the guides' PDF writer that kestrel guia-pdf loads (guide_pdf_writer.h).
#include "guide_pdf_writer.h"

extern "C" [[gnu::visibility("default")]] const kestrel::cli::GuidePdfWriter kestrelWriteGuidePdfs =
    &kestrel::result_print::writeGuidePdfs;
