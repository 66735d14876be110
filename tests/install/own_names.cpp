// A host that takes in the whole namespace and has functions of its own with everyday names. The library's headers
// must leave such names to it, or these references become ambiguous.

#include <cstdio>
#include <cstdlib>
#include <ombix/ombix.hpp>

using namespace Ombix;

// Each answers a number of its own, so that a call that reached anything else would show.
int encode(int n) {
    return n + 1;
}
int decode(int n) {
    return n + 2;
}
int parse(int n) {
    return n + 3;
}
int compress(int n) {
    return n + 4;
}
int flatten(int n) {
    return n + 5;
}
int merge(int n) {
    return n + 6;
}
int search(int n) {
    return n + 7;
}
int lookup(int n) {
    return n + 8;
}
int step(int n) {
    return n + 9;
}
int check(int n) {
    return n + 10;
}
int count(int n) {
    return n + 11;
}
int load(int n) {
    return n + 12;
}

int main() {
    int (*const words[])(int) = {encode, decode, parse, compress, flatten, merge,
                                 search, lookup, step,  check,    count,   load};
    int expected = 0;
    for (const auto word : words) {
        if (word(0) != ++expected) {
            std::fprintf(stderr, "failed: the host's function number %d\n", expected);
            return EXIT_FAILURE;
        }
    }
    // And the library's names are there beside them.
    if (Configuration("<store tag='own'/>").getTag() != String("store")) {
        std::fputs("failed: the library beside the host's names\n", stderr);
        return EXIT_FAILURE;
    }
    std::puts("A host keeps its own names beside the library's.");
}
