/* The chain of chain.svx in plain C: F1 = x * 0.001, Fk = F(k-1) +
 * sin(F(k-1)) for k = 2 to 8 (a sum starts from 0.0), each written as 16
 * bits, least significant byte first; one fwrite. Usage: chain N OUTPUT */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long n = atol(argv[1]);
    int16_t* values = malloc((size_t)n * 8 * sizeof *values);
    for (long x = 0; x < n; ++x) {
        double f = (double)x * 0.001;
        values[x * 8] = (int16_t)(int64_t)f;
        for (int k = 1; k < 8; ++k) {
            double s = 0.0;
            s += f;
            s += sin(f);
            f = s;
            values[x * 8 + k] = (int16_t)(int64_t)f;
        }
    }
    FILE* out = fopen(argv[2], "wb");
    if (out == NULL || fwrite(values, 16, (size_t)n, out) != (size_t)n || fclose(out) != 0) {
        return 1;
    }
    free(values);
    return 0;
}
