#include "DesktopServices.h"
