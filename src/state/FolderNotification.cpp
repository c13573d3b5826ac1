#include "FolderNotification.h"
