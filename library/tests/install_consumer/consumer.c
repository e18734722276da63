/* Calls the installed library once: a refused environment answers without any network. */
#include <kestrel32.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    const char* result = fncGNREConfigUF("<a/>", 35, 3, "1.00", 0, 0);
    puts(result);
    return strncmp(result, "-3 ERRO:", 8) == 0 ? 0 : 1;
}
