#include <cstdio>

int main(int argc, char**) {
    if (argc < 2) { std::fprintf(stderr, "usage: kvdata INSTALL_FOLDER\n"); return 2; }
    return 0;
}
