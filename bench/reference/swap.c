/* The byte order conversion of byteorder.svx in plain C: a read, swap, write
 * loop over the 16-bit words of INPUT. Usage: swap INPUT OUTPUT */
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    FILE* out = fopen(argv[2], "wb");
    if (in == NULL || out == NULL) {
        return 1;
    }
    static unsigned char block[1 << 16];
    size_t n;
    while ((n = fread(block, 1, sizeof block, in)) > 0) {
        for (size_t i = 0; i + 1 < n; i += 2) {
            const unsigned char b = block[i];
            block[i] = block[i + 1];
            block[i + 1] = b;
        }
        if (fwrite(block, 1, n, out) != n) {
            return 1;
        }
    }
    return fclose(out) == 0 ? 0 : 1;
}
