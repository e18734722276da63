/* The public header compiles alone as strict C, each export has the documented signature,
 * and every export links by its name. */
#include "kestrel32.h"

#include <stddef.h>

/* C requires compatible types when a function's address is assigned to one of these pointers, so a
   parameter or return type changed in the header is diagnosed at compile time. */
typedef const char*(KESTREL_CALL* TextForm)(const char*, int, int, const char*, unsigned char, unsigned char);
typedef const char*(KESTREL_CALL* TextFormIdx)(const char*, int, int, const char*, unsigned char,
                                               unsigned char, int);
/* The file forms take two leading strings where the text forms take one, and return an int code in
   place of the text. */
typedef int(KESTREL_CALL* FileForm)(const char*, const char*, int, int, const char*, unsigned char,
                                    unsigned char);
typedef int(KESTREL_CALL* FileFormIdx)(const char*, const char*, int, int, const char*, unsigned char,
                                       unsigned char, int);

int main(void) {
    TextForm text[5];
    TextFormIdx textIdx[5];
    FileForm file[5];
    FileFormIdx fileIdx[5];
    int i;
    /* Naming each export makes the linker resolve it: four forms of five services, twenty
       assignments, so a missing one fails the link before the program can run. */
    text[0] = fncGNRELoteRecepcao;
    text[1] = fncGNREResultadoLote;
    text[2] = fncGNREConfigUF;
    textIdx[0] = fncGNRELoteRecepcaoidx;
    textIdx[1] = fncGNREResultadoLoteidx;
    textIdx[2] = fncGNREConfigUFidx;
    file[0] = fncGNRELoteRecepcaoPath;
    file[1] = fncGNREResultadoLotePath;
    file[2] = fncGNREConfigUFPath;
    fileIdx[0] = fncGNRELoteRecepcaoPathidx;
    fileIdx[1] = fncGNREResultadoLotePathidx;
    fileIdx[2] = fncGNREConfigUFPathidx;
    /* Slots 3 and 4 take the Consulta services. The loop below reads all five slots of each array,
       so none may stay unassigned. */
    text[3] = fncGNRELoteRecepcaoConsulta;
    text[4] = fncGNREResultadoLoteConsulta;
    textIdx[3] = fncGNRELoteRecepcaoConsultaidx;
    textIdx[4] = fncGNREResultadoLoteConsultaidx;
    file[3] = fncGNRELoteRecepcaoConsultaPath;
    file[4] = fncGNREResultadoLoteConsultaPath;
    fileIdx[3] = fncGNRELoteRecepcaoConsultaPathidx;
    fileIdx[4] = fncGNREResultadoLoteConsultaPathidx;
    for (i = 0; i < 5; ++i) {
        if (text[i] == NULL || textIdx[i] == NULL || file[i] == NULL || fileIdx[i] == NULL) {
            return 1;
        }
    }
    /* A refused environment answers without any network. */
    return text[2]("<a/>", 35, 0, "1.00", 0, 0)[0] == '-' ? 0 : 1;
}
