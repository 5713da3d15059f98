#pragma once
// Base of every engine object, and the weak handle that reads as none once its object is gone.
#include <memory>
#include <string>

namespace lb {

class Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  virtual void SetName(std::string n) { name_ = std::move(n); }
  int GetInstanceID() const { return id_; }
  // True once Destroy has been asked for (the object goes at the end of the frame).
  bool IsDestroying() const { return destroying_; }

  // Shared cell holding this object's address until it is destroyed; Ref<T> reads through it.
  const std::shared_ptr<Object*>& Handle() const { return handle_; }

protected:
  void MarkDestroying() { destroying_ = true; }
  void ClearHandle() { *handle_ = nullptr; }
  friend class World;

private:
  std::string name_;
  int id_;
  bool destroying_ = false;
  std::shared_ptr<Object*> handle_;
};

// A weak reference to an engine object: null once the object has been destroyed.
template <typename T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit like a pointer
  Ref(T* p) : cell_(p ? p->Handle() : nullptr) {}  // NOLINT: implicit like a pointer
  template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}  // NOLINT

  T* Get() const { return cell_ && *cell_ ? static_cast<T*>(*cell_) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { cell_.reset(); }

private:
  std::shared_ptr<Object*> cell_;
};

// Destroys at the end of the frame (a GameObject with its children and components).
void Destroy(Object* obj);
// Destroys after delaySeconds of scaled time.
void Destroy(Object* obj, float delaySeconds);
void DestroyImmediate(Object* obj);
// True for null pointers and objects already destroyed or being destroyed.
inline bool IsNull(const Object* o) { return o == nullptr || o->IsDestroying(); }

}  // namespace lb
