#pragma once

// The desktop's message buses, as Qt's accessibility bridge looks for them. With no session bus
// in the environment, the D-Bus library would start one of its own for the display (dbus-launch
// --autolaunch): a daemon that writes under the home folder and outlives the game, which stores
// nothing. A screen reader reaches the game all the same when its accessibility bus is given by
// AT_SPI_BUS_ADDRESS, or published on the X display's root window.

// Before the application object: with no session bus given, asks the D-Bus library for none.
// With one given on a Unix socket that does not answer (a stuck daemon, a stale address whose
// socket some other program holds), goes without a bus as if none were given: Qt would wait for
// its answer for ever while the window is built.
void SettleTheSessionBus();

// After the application object, before the first window: with no session bus, the bridge would
// not look for an accessibility bus on the display (it does so only beside a session bus), so
// one published there is handed to it as AT_SPI_BUS_ADDRESS.
void FindAccessibilityBusOnTheDisplay();
