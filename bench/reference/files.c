/* The frames of frames.svx, as far as the kernel is concerned, in plain C:
 * N small files created in DIR, each written with one write of a text of
 * the size of a frame. Usage: files N DIR */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long n = atol(argv[1]);
    char name[4096];
    char text[512];
    for (long x = 0; x < n; ++x) {
        snprintf(name, sizeof name, "%s/f%05ld.pov", argv[2], x);
        const int len = snprintf(text, sizeof text,
                                 "//%0340d\n#declare Spin=%f\n#declare Bounce=%f\n"
                                 "#declare Hue=%f\n\n#include \"main.pov\"\n",
                                 0, 12.0 * x, 1.0, x / 30.0);
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, text, (size_t)len) != len || close(fd) != 0) {
            return 1;
        }
    }
    return 0;
}
