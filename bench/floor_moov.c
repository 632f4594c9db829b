/* The floor of reading an MP4's technical data: a C program that walks the
 * top-level boxes to moov and reads it whole, the least any reader of the
 * sample tables has to do. */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

static uint32_t be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

int main(int argc, char **argv)
{
    const int fd = argc > 1 ? open(argv[1], O_RDONLY) : -1;
    if (fd < 0)
        return 1;
    const off_t size = lseek(fd, 0, SEEK_END);
    unsigned char h[16];
    for (off_t at = 0; at + 8 <= size;)
    {
        if (pread(fd, h, 16, at) < 8)
            return 1;
        uint64_t box = be32(h);
        if (box == 1)
            box = (uint64_t)be32(h + 8) << 32 | be32(h + 12);
        if (box < 8)
            return 1;
        if (be32(h + 4) == 0x6d6f6f76) /* moov */
        {
            unsigned char *moov = malloc(box);
            const int ok = moov && pread(fd, moov, box, at) == (ssize_t)box;
            free(moov);
            return ok ? 0 : 1;
        }
        at += (off_t)box;
    }
    return 1;
}
