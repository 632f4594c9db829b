#pragma once

// The hourglass mouse pointer for the life of the object.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// From now on a database statement of the window's thread that waits for a
// locked file shows the busy pointer until the event loop runs again.
void ShowBusyPointerWhileDatabaseWaits();
