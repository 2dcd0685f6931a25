// Bringing this editor's window forward when another editor asks it to (Next Window, a file
// it has open being opened again). X lets a program raise its window at any time; Wayland
// lets a window take the focus only with an activation token that the compositor gave to the
// program the user was working in, so the asking editor gets one and sends it along.
#pragma once

#include <QByteArray>

#include <functional>

class QWidget;

// A token with which another program may take the focus, for the request that the user just
// made in window: on Wayland the one this editor was started with (handed on, as its
// launcher meant it for the window the user wanted), otherwise one the compositor gives for
// the last input in window. Empty elsewhere, or when the compositor has none to give.
QByteArray RequestActivationToken(QWidget *pWindow);

// Shows window in front (restored when minimised) and gives it the focus, with token when
// the desktop needs one.
void BringWindowForward(QWidget *pWindow, const QByteArray &token);

// Runs fn once window, just shown, is on the screen: at once where showing a window is
// immediate, on Wayland once the compositor has asked for its first frame (a window mapped
// later would take the focus from an editor that this one brings forward meanwhile).
void WhenWindowShown(QWidget *pWindow, std::function<void()> fn);
