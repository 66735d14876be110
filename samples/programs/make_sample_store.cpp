// Writes a record store of made-up orders.

#include <cstdio>

#include "samples/orders.h"

int main(int argc, char** argv) {
    constexpr unsigned kOrders = 10000;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STEM\nWrites STEM.dt, STEM.di and STEM.dd.\n", argv[0]);
        return 2;
    }
    try {
        // The argument arrives in the locale's encoding, so it is decoded before it names files.
        // The ids run from 70000 to 79999.
        Ombix::Samples::writeOrders(kOrders, QString::fromLocal8Bit(argv[1]));
        std::puts("");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
