// xingwan-server: the community backend (serve, add-member, add-code, seed-demo).
#include "commands.h"

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // The database holds password hashes and session digests: files we create are ours alone.
    umask(077);
    return xw::runCommandLine(argc, argv);
}
