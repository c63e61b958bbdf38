#pragma once
// What `cellblock validate` checks of each renderer, so that what the window would draw as
// nothing is refused where it is written:
//
// - every name in its "material" and "materials" fields is a material of the resources (a sound
//   or a sprite of that name is not one);
// - its object is not scaled to nothing or inside out: no axis of its scale, its parents'
//   included, is zero or below;
// - the collider its shape is taken from (the object's first box, sphere or capsule collider)
//   has a size above zero: each side of a box, a sphere's or capsule's radius, a capsule's height
//   not below zero.
//
// A renderer is a component whose class has both the "material" and the "materials" field. Fields
// are read through the class registry, so content needs no renderer or collider class.

namespace cb {

class CheckContext;
class Component;
class Resources;

void checkDrawnShape(const Component& component, const Resources& resources, CheckContext& check);

}  // namespace cb
