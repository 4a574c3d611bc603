// The scene of the example animation. Every frame file that serivox-gen
// writes from anim.svx declares Spin, Bounce and Hue for its frame and then
// includes this file, so the scene moves from frame to frame.

camera {
    location <0, 3, -8>
    look_at <0, 1, 0>
}

light_source { <-5, 10, -10> color rgb <1, 1, 1> }

plane {
    y, 0
    pigment { checker color rgb <0.9, 0.9, 0.9> color rgb <0.3, 0.3, 0.35> }
}

// A ball that goes up and down once over the animation and changes colour.
sphere {
    <-1.2, Bounce, 0>, 0.6
    pigment { color rgb <Hue, 0.4, 1 - Hue> }
    finish { phong 0.8 }
}

// A box that makes one full turn.
box {
    <-0.6, 0, -0.6>, <0.6, 1.2, 0.6>
    rotate y * Spin
    translate <1.5, 0, 0>
    pigment { color rgb <1 - Hue, 0.7, Hue> }
}
