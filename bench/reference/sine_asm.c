/* The sine table of sine-asm.svx as an assembly include in plain C: the same
 * values printed with fprintf as "\n\tDW\t0XXXXh" rows after the banner.
 * Usage: sine_asm N OUTPUT */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long n = atol(argv[1]);
    FILE* f = fopen(argv[2], "w");
    if (f == NULL) {
        return 1;
    }
    const char* rule = "------------------------------------------------------------------------------";
    fprintf(f, ";%s\n;  %s\n;%s\n;\n;\t\t\t- Automagicly generated datafile, by Serivox v1.1\n",
            rule, argv[2], rule);
    fprintf(f, ";\t\t\t- Serivox for Linux, lookup tables from formulae\n");
    for (long x = 0; x < n; ++x) {
        const double v = 127.0 * sin((double)x * (3.141592653589793 / 128.0));
        const unsigned bits = (unsigned)(uint16_t)(int64_t)v;
        fprintf(f, "\n\tDW\t%s%04Xh", bits >= 0xA000 ? "0" : "", bits);
    }
    return fclose(f) == 0 ? 0 : 1;
}
