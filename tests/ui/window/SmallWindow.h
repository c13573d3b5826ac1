#pragma once

// A window over a small folder of its own: alpha/ (inner.txt), beta.txt and
// gamma.md, shown at 1100 x 900 and made active.

#include "AppState.h"
#include "ContentView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

struct SmallWindow
{
    QTemporaryDir dir;
    ContentView view;
    AppState *state = view.state();

    SmallWindow()
    {
        using namespace Qt::StringLiterals;
        for (const QString &name : {u"alpha/inner.txt"_s, u"beta.txt"_s, u"gamma.md"_s}) {
            QDir(dir.path()).mkpath(QFileInfo(dir.path() + u'/' + name).path());
            QFile f(dir.path() + u'/' + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
        view.resize(1100, 900);
        view.show();
        view.activateWindow();
    }
};
