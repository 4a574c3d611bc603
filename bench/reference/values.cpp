// The table of serivox-gen --values for values.svx in C++: X and
// 127 sin(x pi/128) on each line, the shortest round-trip texts of
// std::to_chars, written through one buffer. Usage: values N
#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const long n = std::atol(argv[1]);
    std::string out = "X\tSine\n";
    char buffer[64];
    for (long x = 0; x < n; ++x) {
        const double v = 127.0 * std::sin(static_cast<double>(x) * (3.141592653589793 / 128.0));
        char* p = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
        *p++ = '\t';
        p = std::to_chars(p, buffer + sizeof buffer, v).ptr;
        *p++ = '\n';
        out.append(buffer, p);
        if (out.size() >= (1 << 16)) {
            if (write(1, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
                return 1;
            }
            out.clear();
        }
    }
    return write(1, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
}
