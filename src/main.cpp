/*
 * The entry point hands the whole process over to lumora::run.
 */
#include "lib.hpp"

int main() {
    lumora::run();
}
