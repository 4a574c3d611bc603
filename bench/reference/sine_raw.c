/* The sine table of sine-raw.svx in plain C: 127 sin(x pi/128) for x from 0
 * to N-1, truncated to 16 bits, least significant byte first, one fwrite.
 * Usage: sine_raw N OUTPUT */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long n = atol(argv[1]);
    int16_t* values = malloc((size_t)n * sizeof *values);
    for (long x = 0; x < n; ++x) {
        values[x] = (int16_t)(int64_t)(127.0 * sin((double)x * (3.141592653589793 / 128.0)));
    }
    FILE* f = fopen(argv[2], "wb");
    if (f == NULL || fwrite(values, sizeof *values, (size_t)n, f) != (size_t)n || fclose(f) != 0) {
        return 1;
    }
    free(values);
    return 0;
}
