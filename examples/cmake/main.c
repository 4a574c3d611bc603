/* Prints the generated table: one line per X with its value and a bar. */
#include <stdint.h>
#include <stdio.h>

extern const int16_t wave_table[];
extern const char wave_table_end[];

int main(void) {
    const size_t count = (size_t)(wave_table_end - (const char *)wave_table) / sizeof wave_table[0];
    for (size_t x = 0; x < count; ++x) {
        const int value = wave_table[x];
        printf("%2zu %5d %c", x, value, value < 0 ? '-' : '+');
        for (int i = 0; i < (value < 0 ? -value : value) / 8; ++i) {
            putchar('#');
        }
        putchar('\n');
    }
    return 0;
}
