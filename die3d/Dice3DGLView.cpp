/*
 * Draws the die with GL ES 1.1 into an offscreen framebuffer larger than the view by margins,
 * copies its pixels into a cairo image surface, and paints that surface when the view is drawn.
 * create() builds the context, the framebuffer, the CObjRender world and the Dice3DRoll, then
 * draws a first frame and returns nothing when GL cannot set up or complete it. Each drawView,
 * from the animation timer or a layout, steps the roll, skips a frame that would look the same,
 * draws the bodies and marks the area the die left and entered as needing display. Three boxes tie
 * these steps together: drawnBox_ is where the last GL frame could paint and is cleared on the
 * next one, paintBox_ is where the surface holds paint, and dieBox_ is that paint in points.
 * readBack copies a drawn frame once, keyed on framePending_.
 */
#include "die3d/Dice3DGLView.h"

#include "die3d/CObjRender.h"
#include "die3d/Dice3DRoll.h"
#include "die3d/DiceMeshes.h"
#include "die3d/DieScreenBox.h"
#include "die3d/IndexedMesh.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "shared/SDC.h"

#include <GLES/glext.h>
#include <btBulletDynamicsCommon.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Ambient reflectance of the body pass; the pip pass uses black, so pips take no ambient light.
const GLfloat kBodyAmbient[] = {0.15f, 0.15f, 0.15f, 1.0f};
const GLfloat kPipAmbient[] = {0, 0, 0, 1};

// The scale the drawing is set up for: the main screen's when it is exactly 2 or 3.
float screenRenderScale() {
    const double scale = pf::Screen::main().scale();
    if (scale == 2.0 || scale == 3.0) {
        return static_cast<float>(scale);
    }
    // Any other scale, 1.5 for instance, draws at 1.
    return 1.0f;
}

} // namespace

std::shared_ptr<Dice3DGLView> Dice3DGLView::create(const pf::Rect& frame) {
    return create(frame, Options{});
}

// Options can supply the context, the margin, mesh indexing and a hook run before the first frame;
// any failure is logged to stderr and returns null, which Dice3D::create passes on.
std::shared_ptr<Dice3DGLView> Dice3DGLView::create(const pf::Rect& frame, const Options& options) {
    auto view = std::make_shared<Dice3DGLView>(frame, Token{});
    std::string error;
    if (!view->initGLES(options, &error)) {
        std::fprintf(stderr, "pawnfare: the 3D die cannot draw (%s); throws use the 2D die\n",
                     error.c_str());
        return nullptr;
    }
    view->setBackgroundColor(pf::Color::clearColor());
    view->setOpaque(false);
    view->setUserInteractionEnabled(true);
    view->roll_->bPlaySound = true;
    SDC::ALpreloadEffect("Dice.caf");

    // The first frame, drawn now so that a GL that cannot draw is found here.
    if (options.beforeFirstFrame) {
        options.beforeFirstFrame();
    }
    // This first drawView also runs setupViewRender, which arms a human flick. A pending GL error
    // from setup or from this frame, or an incomplete framebuffer, rejects the view.
    view->drawView();
    GLenum status = view->context->fbo().checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    GLenum glError = glGetError();
    if (status != GL_FRAMEBUFFER_COMPLETE_OES || glError != GL_NO_ERROR) {
        std::fprintf(stderr,
                     "pawnfare: the 3D die's first frame failed (GL error 0x%x, framebuffer "
                     "0x%x); throws use the 2D die\n",
                     glError, status);
        return nullptr;
    }
    return view;
}

Dice3DGLView::Dice3DGLView(const pf::Rect& frame, Token) : Dice3D(frame) {}

Dice3DGLView::~Dice3DGLView() {
    stopAnimation();
    if (frameSurface_) {
        cairo_surface_destroy(frameSurface_);
    }
    // The context takes its framebuffer, renderbuffers and vertex buffers with it.
    context.reset();
    // roll_ was built on *gObj3D, so it is released first.
    roll_.reset();
    gObj3D.reset();
}

bool Dice3DGLView::initGLES(const Options& options, std::string* error) {
    context =
        options.makeContext ? options.makeContext(error) : pf::gl::OffscreenContext::create(error);
    if (!context) {
        // A makeContext that fails may write its own error; the default text fills in only an
        // empty one.
        if (error->empty()) {
            *error = "no OpenGL ES 1 context";
        }
        return false;
    }
    if (!context->makeCurrent()) {
        *error = "the OpenGL ES 1 context cannot be made current";
        return false;
    }
    // Must be set before createFramebuffer, which reads it through marginPixelsAt; a negative
    // margin becomes 0.
    if (options.drawMargin) {
        drawMargin_ = std::max(0.0, *options.drawMargin);
    }
    if (!createFramebuffer()) {
        *error = "the framebuffer of " + std::to_string(backingWidth) + " x " +
                 std::to_string(backingHeight) + " pixels is incomplete";
        return false;
    }
    setAnimationInterval(1.0 / 30.0);
    indexedMeshes_ = options.indexedMeshes;
    gObj3D = std::make_unique<CObjRender>();
    // The callback captures a plain this and reaches the delegate through reportValue, which
    // checks the weak delegate; roll_ is a member released in the destructor.
    roll_ = std::make_unique<Dice3DRoll>(*gObj3D, [this](int value) { reportValue(value); });
    return true;
}

bool Dice3DGLView::createFramebuffer() {
    const pf::gl::FramebufferFunctions& f = context->fbo();
    f.genFramebuffers(1, &viewFramebuffer);
    f.genRenderbuffers(1, &viewRenderbuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer);
    f.bindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer);
    framebufferClear_ = false; // new storage holds anything
    // The drawable is the view's size in pixels and the margins.
    const double scale = contentScaleFactor();
    framebufferScale_ = scale;
    marginPixels_ = marginPixelsAt(scale);
    const auto frameWidth = static_cast<GLsizei>(std::lround(bounds().width() * scale));
    const auto frameHeight = static_cast<GLsizei>(std::lround(bounds().height() * scale));
    // Example: bounds of 100 x 80 points at scale 2 with 10 pixels of margin left and right and 20
    // top and bottom give 220 x 200 pixels. A zero-sized frame, or a size above
    // GL_MAX_RENDERBUFFER_SIZE_OES, gets no storage, and the final completeness check reports it.
    const GLsizei width = frameWidth + marginPixels_.left + marginPixels_.right;
    const GLsizei height = frameHeight + marginPixels_.top + marginPixels_.bottom;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maxSize);
    if (frameWidth > 0 && frameHeight > 0 && width <= maxSize && height <= maxSize) {
        f.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    }
    f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                              viewRenderbuffer);
    GLint w = 0;
    GLint h = 0;
    f.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    f.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    // A zero query falls back to the requested size, which the surface and the read-back rows are
    // later sized from.
    backingWidth = w > 0 ? w : width;
    backingHeight = h > 0 ? h : height;
    f.genRenderbuffers(1, &depthRenderbuffer);
    f.bindRenderbuffer(GL_RENDERBUFFER_OES, depthRenderbuffer);
    // Depth storage follows the colour buffer's reported size, so the two attachments match;
    // without colour storage neither gets any.
    if (w > 0 && h > 0) {
        f.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, w, h);
    }
    f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                              depthRenderbuffer);
    // The colour renderbuffer is left bound, as drawView also leaves it.
    f.bindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer);
    return f.checkFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

// marginsReaching gets the area the drawing must cover: the frame itself with an explicit margin,
// otherwise the main screen's bounds, each with its margin.
FrameMargins Dice3DGLView::drawMargins(const pf::Rect& frame, double scale,
                                       std::optional<double> drawMargin) {
    if (drawMargin) {
        return marginsReaching(frame, frame, *drawMargin, scale);
    }
    // The die pushed into its tray's walls or ceiling in a throw's first frames comes close
    // to the camera and reaches far past the frame, up to the screen's edges and beyond.
    return marginsReaching(frame, pf::Screen::main().bounds(), kDrawMargin, scale);
}

// frame(), not bounds(): the margins depend on where the view sits against the screen.
FrameMargins Dice3DGLView::marginPixelsAt(double scale) const {
    return drawMargins(frame(), scale, drawMargin_);
}

void Dice3DGLView::destroyFramebuffer() {
    const pf::gl::FramebufferFunctions& f = context->fbo();
    f.deleteFramebuffers(1, &viewFramebuffer);
    viewFramebuffer = 0;
    f.deleteRenderbuffers(1, &viewRenderbuffer);
    viewRenderbuffer = 0;
    if (depthRenderbuffer) {
        f.deleteRenderbuffers(1, &depthRenderbuffer);
        depthRenderbuffer = 0;
    }
}

// A new size needs new storage. hasPresented_ is cleared so the next drawView draws even a still
// die, as the new storage holds no picture of it; createFramebuffer also marks it as needing a
// full clear.
void Dice3DGLView::layoutSubviews() {
    context->makeCurrent();
    hasPresented_ = false;
    destroyFramebuffer();
    createFramebuffer();
    drawView();
}

// A second call while running does nothing, so there is one timer at most. The interval is read
// here only, so a later change takes effect after a stop and a start.
void Dice3DGLView::startAnimation() {
    if (animationTimer) {
        return;
    }
    // The timer holds the view until it is stopped.
    auto self = std::static_pointer_cast<Dice3DGLView>(shared_from_this());
    animationTimer = pf::RunLoop::main().scheduleTimer(animationInterval(), true,
                                                       [self](pf::Timer&) { self->drawView(); });
}

void Dice3DGLView::stopAnimation() {
    if (animationTimer) {
        animationTimer->invalidate();
        animationTimer = nullptr;
    }
}

void Dice3DGLView::SetDice3DColor(int scheme) {
    gObj3D->setDiceColor(scheme);
}

void Dice3DGLView::ThrowDice3D(int thrower) {
    roll_->ThrowDice3D(thrower);
}

// Dice3DRoll gets only where a touch began and where it ended, in view coordinates; moves and
// cancels are dropped.
void Dice3DGLView::touchesBegan(pf::Touch& touch) {
    roll_->touchesBegan(touch.locationInView(this));
}

void Dice3DGLView::touchesMoved(pf::Touch&) {}

void Dice3DGLView::touchesEnded(pf::Touch& touch) {
    roll_->touchesEnded(touch.locationInView(this));
}

void Dice3DGLView::touchesCancelled(pf::Touch&) {}

// Order: context current, one-time GL setup on the first call, then one physics step per call
// whether or not a picture follows.
void Dice3DGLView::drawView() {
    // The delegate may let go of the view while the frame reports to it.
    auto keepAlive = shared_from_this();
    context->makeCurrent();
    if (!controllerSetup) {
        controllerSetup = true;
        setupViewRender();
    }
    roll_->simulateFrame();
    // frames_ counts physics steps and drawnFrames_ counts pictures drawn; they part when still
    // frames are skipped.
    ++frames_;
    // A die lying still would draw the same picture: neither drawn nor handed over again.
    if (presentedLooksTheSame()) {
        return;
    }
    context->makeCurrent();
    context->fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer);
    drawViewRender();
    context->fbo().bindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer);
    ++drawnFrames_;
    // Presenting: the compositor picks the pixels up when it next draws the view.
    framePending_ = true;
    // A hidden view leaves the frame pending; draw() or snapshot() reads it back later.
    if (!isHidden()) {
        // Only where the die was and is now: the rest of the view stays clear.
        const pf::Rect was = dieBox_;
        if (readBack()) {
            setNeedsDisplayInRect(was.unionWith(dieBox_));
        } else {
            setNeedsDisplay();
        }
    }
}

// Compares 24 floats: the die's 4 x 4 OpenGL pose matrix, then the body colour at 16 and the pip
// colour at 20. The stored copy changes only when a frame differs, so slow creep is measured
// against the last picture drawn: a drift of 1e-6 a frame reaches kStill after about 1000 frames,
// some 33 seconds at 30 frames a second, and then draws once. Only bodies[0] is checked.
bool Dice3DGLView::presentedLooksTheSame() {
    // Closer than this (in die edges and radians) moves the die by a tenth of a pixel at
    // most; a die at rest creeps by millionths a frame.
    constexpr float kStill = 1e-3f;
    std::array<float, 24> shown;
    btTransform pose;
    gObj3D->bodies[0]->getMotionState()->getWorldTransform(pose);
    pose.getOpenGLMatrix(shown.data());
    std::copy(gObj3D->bodyColor.begin(), gObj3D->bodyColor.end(), shown.begin() + 16);
    std::copy(gObj3D->pipColor.begin(), gObj3D->pipColor.end(), shown.begin() + 20);
    const bool same =
        hasPresented_ && std::equal(shown.begin(), shown.end(), presented_.begin(),
                                    [](float a, float b) { return std::fabs(a - b) < kStill; });
    if (!same) {
        presented_ = shown;
        hasPresented_ = true;
    }
    return same;
}

// Runs once, from the first drawView, with the context current. The projection and viewport are
// read back into projection_ and viewport_, which unitCubePixelBox needs each frame.
void Dice3DGLView::setupViewRender() {
    objR1NumVerts = kDiceR1NumVerts;
    objR1Verts = kDiceR1Verts;
    objR1Normals = kDiceR1Normals;
    objR2NumVerts = kDiceR2NumVerts;
    objR2Verts = kDiceR2Verts;
    objR2Normals = kDiceR2Normals;

    glMatrixMode(GL_PROJECTION);
    glEnable(GL_DEPTH_TEST);
    const float scale = screenRenderScale();
    const float w = static_cast<float>(frame().width()) * scale;
    const float h = static_cast<float>(frame().height()) * scale;
    // The frame's frustum carried on over the margin: the frame's pixels see what they would
    // in a framebuffer of the frame's size.
    const FrameMargins margins = marginPixelsAt(scale);
    const DieFrustum frustum = dieFrustum(w, h, margins);
    glFrustumf(frustum.left, frustum.right, frustum.bottom, frustum.top, frustum.zNear,
               frustum.zFar);
    glViewport(0, 0, static_cast<GLsizei>(w) + margins.left + margins.right,
               static_cast<GLsizei>(h) + margins.top + margins.bottom);
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection_.data());

    glMatrixMode(GL_MODELVIEW);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    // Premultiplied blending into a clear buffer: an empty pixel stays all zero, as cairo's ARGB32
    // expects and readBack relies on to find the die's paint.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);

    // Set with the identity model-view: the light stays one unit behind the eye.
    const GLfloat lightPosition[] = {0, 0, 1, 1};
    const GLfloat lightAmbient[] = {0.75f, 0.75f, 0.75f, 1};
    const GLfloat lightDiffuse[] = {0.97f, 0.97f, 0.97f, 1};
    const GLfloat lightSpecular[] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);

    bObjR1 = true;
    bObjR2 = true;

    // Indexed where the mesh allows it: shared corners are lit once, the pixels are the same.
    auto upload = [this](GLuint& buffer, GLuint& indexBuffer, int& indexCount, long& vertexSize,
                         long& normalSize, int count, const float* positions,
                         const float* normals) {
        const std::optional<IndexedMesh> mesh =
            indexedMeshes_ ? IndexedMesh::fromTriangles(count, positions, normals) : std::nullopt;
        if (mesh) {
            count = mesh->vertexCount();
            positions = mesh->positions.data();
            normals = mesh->normals.data();
        }
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Three floats of 4 bytes per vertex; normals follow positions in the same buffer, so
        // vertexSize is also the normals' offset that drawPass is given. Example: 36 vertices take
        // 432 bytes, and normals start at byte 432.
        vertexSize = static_cast<long>(count) * 12;
        normalSize = vertexSize;
        glBufferData(GL_ARRAY_BUFFER, vertexSize + normalSize, nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexSize, positions);
        glBufferSubData(GL_ARRAY_BUFFER, vertexSize, normalSize, normals);
        // An index buffer is made only for an indexed mesh; drawPass takes a nonzero name as the
        // sign to draw by indices.
        if (mesh) {
            indexCount = mesh->indexCount();
            glGenBuffers(1, &indexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint16_t)),
                         mesh->indices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
    };
    upload(cubeVBO, cubeIndexBuffer, objR1NumIndices, vertex_size, normal_size, objR1NumVerts,
           objR1Verts, objR1Normals);
    upload(cubeVBO2, cubeIndexBuffer2, objR2NumIndices, vertex_size2, normal_size2, objR2NumVerts,
           objR2Verts, objR2Normals);

    const GLfloat materialAmbient[] = {0, 0, 0, 1};
    const GLfloat materialDiffuse[] = {0.1f, 0.1f, 0.1f, 1};
    const GLfloat materialSpecular[] = {0.57f, 0.57f, 0.57f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, materialDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25);

    // Arms one human flick as soon as the scene is set up.
    ThrowDice3D(kThrowerHuman);
}

void Dice3DGLView::drawViewRender() {
    // The die covers a small part of the framebuffer: outside where the last frame drawn
    // could paint, colour and depth are still clear.
    if (!framebufferClear_) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        framebufferClear_ = true;
    } else if (!drawnBox_.isEmpty()) {
        glEnable(GL_SCISSOR_TEST);
        // GL's rows run bottom up.
        glScissor(drawnBox_.x0, backingHeight - drawnBox_.y1, drawnBox_.x1 - drawnBox_.x0,
                  drawnBox_.y1 - drawnBox_.y0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // Rebuilt from this frame's bodies; the next frame clears only this box.
    drawnBox_ = {};
    for (btRigidBody* body : gObj3D->bodies) {
        btTransform pose;
        body->getMotionState()->getWorldTransform(pose);
        std::array<float, 16> matrix;
        pose.getOpenGLMatrix(matrix.data());
        // Each call pushes one matrix: camera, body pose, die scale. The first push only measures
        // and is popped below; drawPass pops the others, so begin runs again before each pass.
        auto begin = [&] {
            glPushMatrix();
            glLoadIdentity();
            gObj3D->applyCamera();
            glMultMatrixf(matrix.data());
            glScalef(gObj3D->dieScale, gObj3D->dieScale, gObj3D->dieScale);
        };
        begin();
        // Where this body can paint: the read-back need not look further.
        std::array<float, 16> modelview;
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
        constexpr int kMargin = 2; // rasterisation rounds out by a pixel at most
        drawnBox_ = drawnBox_.unionWith(unitCubePixelBox(modelview, projection_, viewport_,
                                                         backingWidth, backingHeight, kMargin));
        glPopMatrix();
        if (bObjR1) {
            begin();
            drawPass(cubeVBO, cubeIndexBuffer, objR1NumVerts, objR1NumIndices, vertex_size,
                     gObj3D->bodyColor.data(), kBodyAmbient);
        }
        if (bObjR2) {
            begin();
            drawPass(cubeVBO2, cubeIndexBuffer2, objR2NumVerts, objR2NumIndices, vertex_size2,
                     gObj3D->pipColor.data(), kPipAmbient);
        }
    }
}

// Precondition: the caller pushed the model-view matrix, which this pops at the end. Positions
// start at offset 0 and normals at normalOffset; a nonzero indexBuffer draws by 16-bit indices,
// otherwise the vertices in order.
void Dice3DGLView::drawPass(GLuint buffer, GLuint indexBuffer, int vertices, int indices,
                            long normalOffset, const float* diffuse, const float* ambient) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0,
                    reinterpret_cast<const void*>(static_cast<intptr_t>(normalOffset)));
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (indexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, vertices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPopMatrix();
}

// Kept while the backing size holds; a new size replaces it and empties paintBox_, as nothing is
// painted on the new one. Zero backing or a cairo failure returns false, and readBack then reads
// nothing.
bool Dice3DGLView::ensureFrameSurface() {
    if (backingWidth <= 0 || backingHeight <= 0) {
        return false;
    }
    if (frameSurface_ && cairo_image_surface_get_width(frameSurface_) == backingWidth &&
        cairo_image_surface_get_height(frameSurface_) == backingHeight) {
        return true;
    }
    if (frameSurface_) {
        cairo_surface_destroy(frameSurface_);
    }
    // A new surface is clear all over.
    frameSurface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, backingWidth, backingHeight);
    paintBox_ = {};
    return cairo_surface_status(frameSurface_) == CAIRO_STATUS_SUCCESS;
}

bool Dice3DGLView::readBack() {
    // Nothing pending, no surface or no current context returns false and leaves dieBox_ and
    // paintBox_ as they were.
    if (!framePending_ || !ensureFrameSurface() || !context->makeCurrent()) {
        return false;
    }
    framePending_ = false;
    // Outside the die's old paint and where the new frame can paint, both the surface and
    // the framebuffer are clear: only the rest is read.
    const pf::PixelRect box =
        drawnBox_.unionWith(paintBox_).intersectionWith({0, 0, backingWidth, backingHeight});
    // cairo needs a flush before its data is touched directly and mark_dirty after.
    cairo_surface_flush(frameSurface_);
    unsigned char* pixels = cairo_image_surface_get_data(frameSurface_);
    const int stride = cairo_image_surface_get_stride(frameSurface_);
    int minX = backingWidth, minY = backingHeight, maxX = -1, maxY = -1;
    if (!box.isEmpty()) {
        const int width = box.x1 - box.x0;
        const int height = box.y1 - box.y0;
        context->fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer);
        // As large as the largest part read so far: the die covers little of the margin.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        if (readBuffer_.size() < bytes) {
            readBuffer_.resize(bytes);
        }
        const bool bgra = context->canReadBGRA();
        // Rows are width x 4 bytes, a multiple of 4, so alignment 4 adds no padding and row below
        // is the exact pitch.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // GL's rows run bottom up: the box's last row is GL's first.
        glReadPixels(box.x0, backingHeight - box.y1, width, height, bgra ? GL_BGRA_EXT : GL_RGBA,
                     GL_UNSIGNED_BYTE, readBuffer_.data());
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = box.y0; y < box.y1; ++y) {
            // Surface row y comes from buffer row box.y1 - 1 - y: with box rows 10 to 13, surface
            // row 10 takes buffer row 2.
            const unsigned char* source =
                readBuffer_.data() + static_cast<size_t>(box.y1 - 1 - y) * row;
            unsigned char* target = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) +
                                    static_cast<size_t>(box.x0) * 4;
            auto* words = reinterpret_cast<uint32_t*>(target);
            if (bgra) {
                std::memcpy(target, source, row);
            } else {
                // RGBA bytes to cairo's native-endian ARGB words.
                for (int x = 0; x < width; ++x) {
                    const unsigned char* p = source + static_cast<size_t>(x) * 4;
                    words[x] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) |
                               (uint32_t{p[1]} << 8) | uint32_t{p[2]};
                }
            }
            // Where the die has paint (premultiplied: no alpha, no colour).
            for (int x = 0; x < width; ++x) {
                if (words[x] != 0) {
                    minX = std::min(minX, box.x0 + x);
                    maxX = std::max(maxX, box.x0 + x);
                    minY = std::min(minY, y);
                    // Rows rise, so the last painted row seen is the largest.
                    maxY = y;
                }
            }
        }
        cairo_surface_mark_dirty(frameSurface_);
    }
    // Half-open box: paint in columns 30 to 59 gives x0 30 and x1 60. No paint gives an empty box,
    // so the next read covers only the new frame's box.
    paintBox_ = maxX < 0 ? pf::PixelRect{} : pf::PixelRect{minX, minY, maxX + 1, maxY + 1};
    const pf::Rect b = drawingExtent(bounds());
    // Pixels to points over the whole extent, margins included. Example: an extent 110 points wide
    // over 220 pixels gives sx 0.5, so column 30 lies 15 points right of the extent's left edge.
    const double sx = b.width() / backingWidth;
    const double sy = b.height() / backingHeight;
    dieBox_ = maxX < 0 ? pf::Rect()
                       : pf::Rect(b.x() + minX * sx, b.y() + minY * sy, (maxX + 1 - minX) * sx,
                                  (maxY + 1 - minY) * sy);
    return true;
}

// Uses framebufferScale_, the scale the framebuffer was made at, so it matches marginPixels_.
// Example: 10 pixels of left margin at scale 2 move the extent 5 points left of bounds.
pf::Rect Dice3DGLView::drawingExtent(const pf::Rect& bounds) const {
    // The framebuffer's own margins, in points.
    const double scale = framebufferScale_;
    const FrameMargins& m = marginPixels_;
    return {bounds.x() - m.left / scale, bounds.y() - m.top / scale,
            bounds.width() + (m.left + m.right) / scale,
            bounds.height() + (m.top + m.bottom) / scale};
}

// readBack first, so a frame left pending by a hidden view is copied before painting. The surface
// is stretched over the extent, which reaches past bounds by the margins.
void Dice3DGLView::draw(cairo_t* cr, const pf::Rect& bounds, double opacity) {
    readBack();
    if (!frameSurface_ || backingWidth <= 0 || backingHeight <= 0) {
        return;
    }
    const pf::Rect extent = drawingExtent(bounds);
    cairo_save(cr);
    cairo_translate(cr, extent.x(), extent.y());
    cairo_scale(cr, extent.width() / backingWidth, extent.height() / backingHeight);
    cairo_set_source_surface(cr, frameSurface_, 0, 0);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

// The image covers the whole backing, margins included, at contentScaleFactor; with no surface
// made it is null.
std::shared_ptr<pf::Image> Dice3DGLView::snapshot() {
    readBack();
    if (!frameSurface_) {
        return nullptr;
    }
    cairo_surface_flush(frameSurface_);
    return pf::Image::fromARGB32(
        backingWidth, backingHeight, cairo_image_surface_get_data(frameSurface_),
        cairo_image_surface_get_stride(frameSurface_), contentScaleFactor());
}
