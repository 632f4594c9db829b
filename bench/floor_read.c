/* The floor a command-line verb is measured against: a C program that opens
 * a file and reads its first 16 KB. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    static char buffer[16384];
    const int fd = argc > 1 ? open(argv[1], O_RDONLY) : -1;
    if (fd < 0)
        return 1;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 ? 0 : 1;
}
