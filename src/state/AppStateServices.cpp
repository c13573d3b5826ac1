#include "AppStateServices.h"
