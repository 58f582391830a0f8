#pragma once
// Mesa's GL drivers keep a little memory that only their own globals point to, and SDL unloads the
// driver when video shuts down, which leaves that memory looking leaked to the sanitizer of debug
// builds. PinGlDrivers takes one extra reference to every loaded driver so it stays mapped until
// exit and the leak check stays meaningful for our own code. Call it once a context exists.
namespace engine::render {
void PinGlDrivers();
}  // namespace engine::render
