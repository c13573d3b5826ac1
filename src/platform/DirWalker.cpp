#include "DirWalker.h"
