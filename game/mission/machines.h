// The machines: surveillance and gun cameras, the drones, the turret, the laser pointer and
// the discharge tubes. They look along beams and shoot instead of raising the alarm when armed.
#pragma once

void UpdateMachine(int index);

// Whether a machine's beam is on at this count of its on/off cycle.
bool MachineBeamOn(int kind, int counter, int param2);

// Whether the camera's beam is in the flicker that ends its on part and lies across the
// player, so that a flash would find him: a look that raises no alarm and fires nothing, for
// a player who waits out the flicker rather than times a crossing between its flashes.
bool CameraFlickerFindsPlayer(int index);
