#include "QuarvoApp.h"
