/*
 * Parks objects in one queue per name and hands them back first in, first out. A marker component
 * on the object records whether it is parked, and putting and getting change that flag together
 * with the queue.
 */
#include "game/core/object_pool.h"

void ObjectPool::PutInPool(lb::GameObject* obj) {
  if (lb::IsNull(obj)) return;
  auto* check = obj->GetComponent<ObjPoolCheck>();
  if (!check) check = obj->AddComponent<ObjPoolCheck>();
  if (check->isPut) return;
  // The name is read at parking time, so an object renamed while in use is filed under its new
  // name.
  pool[obj->name()].emplace_back(obj);
  check->isPut = true;
  obj->SetActive(false);
}

lb::GameObject* ObjectPool::GetInPool(const std::string& key) {
  auto it = pool.find(key);
  if (it == pool.end()) return nullptr;
  auto& list = it->second;
  while (!list.empty()) {
    lb::GameObject* obj = list.front().Get();
    list.pop_front();
    // A parked object destroyed with its old scene is dropped; the next one is taken.
    if (lb::IsNull(obj)) continue;
    auto* check = obj->GetComponent<ObjPoolCheck>();
    if (!check || !check->isPut) return nullptr;
    check->isPut = false;
    return obj;
  }
  return nullptr;
}

void ObjectPool::DeleteInPool(const std::string& key) {
  auto it = pool.find(key);
  if (it == pool.end()) return;
  for (auto& ref : it->second)
    if (lb::GameObject* obj = ref.Get()) lb::Destroy(obj);
  it->second.clear();
}

void ObjectPool::ClearPool() {
  pool.clear();
  lb::Transform* own = transform();
  for (int i = own->childCount() - 1; i >= 0; --i) lb::Destroy(own->GetChild(i)->gameObject());
}
