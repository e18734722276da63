#include "exports/library_state.h"

namespace kestrel {

std::string sResultado;
int iIndiceCertificado = -1;

}  // namespace kestrel
