#pragma once
// The contact pass that runs after each fixed step.
//
// Within one step every new contact's OnTriggerEnter is sent before any OnTriggerExit, so
// a mover handed from one volume to the next touching one already holds the next when it
// hears that it left the first. A volume that is disabled, deactivated or destroyed while
// touching sends nothing; it starts afresh with OnTriggerEnter when it comes back.
// Movers are swept: the path from the last step's place to this one counts as touched.
namespace lb {

class Collider;

class Physics {
public:
  // One contact pass; the engine calls it after every fixed step.
  static void Step();
  // Contacts alive after the last step (for tests and the speed report).
  static int ContactCount();
  static bool AreTouching(const Collider* a, const Collider* b);
  // Forgets every contact (tests that rebuild the world).
  static void ResetForTests();

private:
  friend class Collider;
  static void Register(Collider* c);
  static void Unregister(Collider* c);
};

}  // namespace lb
