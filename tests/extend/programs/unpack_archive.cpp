// unpack-archive ARCHIVE DEST: unpacks the archive into DEST, for tests that kill the process on its way.
#include "extend/zip.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    GlobalUtils::DeCompress(argv[1], argv[2]);
    return 0;
}
