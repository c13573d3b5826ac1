#include "FileScanner.h"
