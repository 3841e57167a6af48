// The application's launcher: a small dynamically linked executable that `quaylight`
// starts for the application mode. It loads the Qt application library and runs it.
#include <sys/prctl.h>

#include "Quaylight/main/ApplicationLoader.h"

int main(int argc, char** argv) {
    // Users look for the running application as "quaylight" (ps, top, pgrep -x, system
    // monitors), not by the launcher's file name; threads started later inherit the name.
    ::prctl(PR_SET_NAME, "quaylight", 0, 0, 0);
    return quaylight::runApplicationLibrary(argc, argv);
}
