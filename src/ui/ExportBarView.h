#pragma once

#include <QWidget>

class AppState;

class ExportBarView : public QWidget
{
    Q_OBJECT

public:
    explicit ExportBarView(AppState *state, QWidget *parent = nullptr);

private:
    AppState *m_state;
};
