import Hourlune

// What the host loads: the application root.
Application {}
