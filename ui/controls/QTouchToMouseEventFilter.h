#pragma once

#include "QSingleton.h"

#include <QObject>

// Turns one-finger touches into left-button mouse presses, moves and releases
// so that controls written for the mouse work on a touch screen. The system's
// own translation of touches is swallowed: it would arrive twice otherwise.
// A control installs QSingleton<QTouchToMouseEventFilter>::instance() on itself
// and sets Qt::WA_AcceptTouchEvents.
class QTouchToMouseEventFilter : public QObject, public QSingleton<QTouchToMouseEventFilter>
{
    Q_OBJECT
public:
    using QSingleton<QTouchToMouseEventFilter>::instance;

    explicit QTouchToMouseEventFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
