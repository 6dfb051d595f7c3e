/*
 * Checks against OpenGL itself how a linked program finds and binds its attributes, takes textures
 * and uniforms, reports failed builds and is replaced on a rebuild. A test writes a small GLSL
 * pair, wraps it in an effect and attaches that to the shared states; the program can be asked for
 * only after that. Results are read by GL queries, read-back pixels or a call counter, which is
 * made or reset just before the step under test so that calls from the set-up stay out of its
 * figures.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLProgram.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

const char* const kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

class YGLOpenGLProgramTest : public GLFixture {
protected:
    // Key 40 lies outside 2 to 7, the keys of the standard effects. The effect comes back
    // unattached: a test has to attach it before it asks for the program, which stays null when
    // the build fails.
    YSmartPtr<YGLEffect> effectOf(const std::string& vertex, const char* fragment = kFragment)
    {
        return YGLEffect::create(40, YGLEffectTypedSourceCode::create(vertex.c_str(), fragment).get());
    }
    YGLOpenGLProgram* programOf(YGLEffect* effect) { return YCastPtr<YGLOpenGLProgram>(effect->program()); }
    // A vertex stage that uses every attribute it declares, so that none is optimised away.
    static std::string stageUsing(const std::vector<std::string>& attributes)
    {
        // Starting the sum at vec4(0.0) lets each name be added with a leading plus sign:
        // "a_vertex" alone gives vec4(0.0) + a_vertex, and an empty list still gives a valid
        // stage.
        std::string text, sum = "vec4(0.0)";
        for (const std::string& a : attributes) {
            text += "attribute vec4 " + a + ";\n";
            sum += " + " + a;
        }
        return text + "void main() { gl_Position = " + sum + "; }\n";
    }
};

TEST_F(YGLOpenGLProgramTest, SetZeroAnswersToEitherName)
{
    YSmartPtr<YGLEffect> suffixed = effectOf(stageUsing({"a_vertex_0", "a_diffuse_1"}));
    ASSERT_TRUE(suffixed->attach(states.get()));
    YGLOpenGLProgram* program = programOf(suffixed.get());
    // Only a_vertex_0 is declared here, so set 0 has to accept the suffixed name.
    EXPECT_EQ(program->attributeLocation(YGLModelSettings::kVertex, 0), glGetAttribLocation(program->name(), "a_vertex_0"));
    EXPECT_GE(program->attributeLocation(YGLModelSettings::kDiffuse, 1), 0);
    EXPECT_EQ(program->attributeLocation(YGLModelSettings::kDiffuse, 0), -1);
    // Sets run from 0 to 2; set 3 gets -1 and must not index the location table, which has three
    // columns.
    EXPECT_EQ(program->attributeLocation(YGLModelSettings::kVertex, 3), -1);

    YSmartPtr<YGLEffect> both = effectOf(stageUsing({"a_vertex", "a_vertex_0"}));
    ASSERT_TRUE(both->attach(states.get()));
    program = programOf(both.get());
    // With both names present the plain one wins.
    EXPECT_EQ(program->attributeLocation(YGLModelSettings::kVertex, 0), glGetAttribLocation(program->name(), "a_vertex"));
}

TEST_F(YGLOpenGLProgramTest, TwoSetsBindAtTheirOffsetsWithOneStride)
{
    YSmartPtr<YGLEffect> effect = effectOf(stageUsing({"a_vertex", "a_diffuse", "a_vertex_1", "a_diffuse_1"}));
    ASSERT_TRUE(effect->attach(states.get()));
    YGLModelSettings settings;
    // Seven floats of 4 bytes make the stride of 28. Set 1 is the next vertex of the same buffer,
    // so its attributes start at 28 and, after three position floats, at 28 + 12 = 40.
    settings.floatsPerVertex = 7;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kDiffuse] = 4;
    settings.attributeSets = 2;
    std::vector<float> vertices(14, 0.0f);
    YSmartPtr<YGLModel> model = YGLModel::createWithData(vertices.data(), 14, nullptr, 0, false, settings);
    ASSERT_TRUE(model->attach(states.get()));
    // glVertexAttribPointer records the buffer bound at the time of the call, so the bind has to
    // come before the connection.
    model->vertexBuffer()->bind();
    GLCallCounter counter;
    model->vertexBuffer()->connectToEffect(effect.get(), 0);
    YGLOpenGLProgram* program = programOf(effect.get());
    auto location = [&](const char* name) { return GLuint(glGetAttribLocation(program->name(), name)); };
    std::vector<std::tuple<GLuint, GLsizei, uintptr_t>> expected = {
        {location("a_vertex"), 28, 0}, {location("a_diffuse"), 28, 12}, {location("a_vertex_1"), 28, 28},
        {location("a_diffuse_1"), 28, 40}};
    std::vector<std::tuple<GLuint, GLsizei, uintptr_t>> bound;
    for (const GLCalls::Pointer& p : counter.calls().pointers) bound.emplace_back(p.location, p.stride, p.offset);
    EXPECT_EQ(bound, expected);
}

TEST_F(YGLOpenGLProgramTest, NoSetPastTheThirdIsBound)
{
    YSmartPtr<YGLEffect> effect = effectOf(stageUsing({"a_vertex", "a_vertex_1", "a_vertex_2"}));
    ASSERT_TRUE(effect->attach(states.get()));
    YGLModelSettings settings;
    settings.floatsPerVertex = 3;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    // Five sets are asked for and the 30 floats hold ten vertices, so the data would allow all
    // five. Position is the sole attribute with components, which leaves one pointer call for each
    // of sets 0 to 2.
    settings.attributeSets = 5;
    std::vector<float> vertices(30, 0.0f);
    YSmartPtr<YGLModel> model = YGLModel::createWithData(vertices.data(), 30, nullptr, 0, false, settings);
    ASSERT_TRUE(model->attach(states.get()));
    GLCallCounter counter;
    model->vertexBuffer()->connectToEffect(effect.get(), 0);
    EXPECT_EQ(counter.calls().vertexAttribPointer, 3);
}

TEST_F(YGLOpenGLProgramTest, DeactivateDisablesEveryArrayUpToTheHighest)
{
    // All six attributes are vec4 and in use, so each takes one location; the test counts on the
    // linker handing out 0 to 5, in whatever order among the names.
    YSmartPtr<YGLEffect> effect = effectOf(
        stageUsing({"a_vertex", "a_normal", "a_texCoord", "a_globalCoord", "a_globalTexCoord", "a_diffuse"}));
    ASSERT_TRUE(effect->attach(states.get()));
    YGLOpenGLProgram* program = programOf(effect.get());
    // A draw that used the attributes at locations 0, 1 and 5.
    for (int32_t wanted : {0, 1, 5})
        for (int kind = 0; kind < YGLModelSettings::kKindCount; ++kind)
            if (program->attributeLocation(kind, 0) == wanted) EXPECT_TRUE(program->bindAttribute(kind, 0, 4, 4, 0));
    ASSERT_EQ(program->highestAttribute(), 5u);
    GLCallCounter counter;
    program->deactivate();
    // Locations 2, 3 and 4 were not enabled by this test but are disabled as well, since the
    // program keeps the highest location and not a list.
    EXPECT_EQ(counter.calls().disabledArrays, (std::vector<GLuint>{0, 1, 2, 3, 4, 5}));
    GLint program0 = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program0);
    EXPECT_EQ(program0, 0);
}

TEST_F(YGLOpenGLProgramTest, TexturesBindOnlyToPresentSamplersAndUnitsUpToThree)
{
    // Effect 2 declares the sampler u_map_0 and no other, so map 1 has no uniform to write to.
    YSmartPtr<YGLEffect> effect = standardEffect(2);
    YSmartPtr<YGLTexture> texture = states->newRenderTarget(YIntSize{4, 4});
    YGLProgram* program = effect->program();
    program->activate();
    // GL_TEXTURE_BINDING_2D answers for the active unit, so unit 0 is selected and emptied before
    // the refused calls.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Sampler 0 exists but unit 4 is past the last allowed one, 3; the next line has a good unit
    // and no sampler.
    EXPECT_EQ(program->setTexture(effect->mapUniform(0), texture.get(), 4), -5);
    EXPECT_EQ(program->setTexture(effect->mapUniform(1), texture.get(), 1), -5);
    // Another back end's texture.
    YSmartPtr<NullTexture> foreign = YMake<NullTexture>();
    EXPECT_EQ(program->setTexture(effect->mapUniform(0), foreign.get(), 0), -5);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(effect->setMapTexture(texture.get(), 0));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), YCastPtr<YGLOpenGLTexture>(texture.get())->name());
    EXPECT_FALSE(effect->setMapTexture(texture.get(), 2));
}

TEST_F(YGLOpenGLProgramTest, AShaderThatDoesNotCompileLeavesNoProgramAndLogsOnce)
{
    LogCapture log;
    YSmartPtr<YGLEffect> effect = effectOf("void main() { gl_Position = undefinedThing; }\n");
    EXPECT_FALSE(effect->attach(states.get()));
    // A second attach has to fail again without another warning, which the count of 1 below
    // confirms.
    EXPECT_FALSE(effect->attach(states.get()));
    EXPECT_FALSE(effect->program());
    EXPECT_EQ(states->effectCount(), 0u);
    int warnings = 0;
    for (const LogRecord& record : log.records())
        if (record.level == kYLogLevelWarn && record.message.find("does not compile") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);

    // The same kind of failure without an effect in between: the vertex stage is valid and the
    // fragment stage is not, and one bad stage is enough for -1 and a program name of 0.
    YSmartPtr<YGLProgram> program = states->createProgram();
    program->attach(states.get());
    EXPECT_EQ(program->initWithVertexAndFragmentCode(YString::stringWithUTF8String("void main() {}").get(),
                                                     YString::stringWithUTF8String("bad").get()),
              -1);
    EXPECT_EQ(YCastPtr<YGLOpenGLProgram>(program.get())->name(), 0u);
    // Shaders that compile but do not link (the fragment reads a varying no vertex stage writes).
    EXPECT_EQ(program->initWithVertexAndFragmentCode(
                  YString::stringWithUTF8String("void main() { gl_Position = vec4(0.0); }").get(),
                  YString::stringWithUTF8String("varying vec4 v_x; void main() { gl_FragColor = v_x; }").get()),
              -1);
    // Both stages compile this time, so the failure comes from the link and has its own wording.
    // The program object is the one whose build failed above.
    EXPECT_TRUE(log.contains("GLProgram", kYLogLevelWarn, "does not link"));
}

TEST_F(YGLOpenGLProgramTest, PreparingTwiceBuildsAndRegistersOnceAndARebuildDeletesTheOldProgram)
{
    YSmartPtr<YGLEffect> effect = effectOf(stageUsing({"a_vertex"}));
    GLCallCounter counter;
    ASSERT_TRUE(effect->attach(states.get()));
    YGLProgram* first = effect->program();
    ASSERT_TRUE(effect->attach(states.get()));
    EXPECT_EQ(effect->program(), first);
    EXPECT_EQ(states->effectCount(), 1u);
    // u_alpha is not in this program: nothing is sent.
    EXPECT_FALSE(effect->setAlpha(0.5f));
    // The first build is left out of the count, so the one deletion belongs to the rebuild.
    counter.reset();
    EXPECT_EQ(effect->onResetContext(), 0);
    EXPECT_EQ(counter.calls().deleteProgram, 1);
    EXPECT_EQ(states->effectCount(), 1u);
    EXPECT_TRUE(effect->program());
}

TEST_F(YGLOpenGLProgramTest, DrawingUsesIndicesWhenThereAreAny)
{
    YSmartPtr<YGLEffect> effect = standardEffect(4);
    YGLModelSettings settings;
    settings.floatsPerVertex = 3;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    // Two triangles by six indices over the left half; a strip of four vertices over the right.
    const float left[] = {-1, -1, 0, 0, -1, 0, -1, 1, 0, 0, 1, 0};
    // The triangles share the edge from corner 1 to corner 2 and together fill x from -1 to 0 in
    // clip space.
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    const float right[] = {0, -1, 0, 1, -1, 0, 0, 1, 0, 1, 1, 0};
    clear();
    effect->program()->activate();
    YGLMatrix4 identity;
    effect->setMVPMatrix(identity.m);
    const float red[4] = {1, 0, 0, 1};
    effect->setColor(red);
    YSmartPtr<YGLModel> triangles = YGLModel::createWithData(left, 12, indices, 6, false, settings);
    drawModel(triangles.get(), effect.get(), 4);
    YSmartPtr<YGLModel> strip = YGLModel::createWithData(right, 12, nullptr, 0, false, settings);
    ASSERT_TRUE(strip->attach(states.get()));
    effect->program()->activate();
    strip->vertexBuffer()->bind();
    strip->vertexBuffer()->connectToEffect(effect.get(), 0);
    strip->vertexBuffer()->draw(6, 4);
    std::vector<uint8_t> pixels = readBack();
    // Samples near both outer edges and two pixels either side of the seam in the middle, so that
    // either draw going missing shows.
    for (int32_t x : {1, kWidth / 2 - 2, kWidth / 2 + 2, kWidth - 2})
        EXPECT_EQ(pixelAt(pixels, x, kHeight / 2), (Pixel{255, 0, 0, 255})) << x;
}

} // namespace

TEST_F(YGLOpenGLProgramTest, ASingularMatrixGoesUpWithAnAllZeroNormalMatrix)
{
    YSmartPtr<YGLEffect> effect = effectOf("uniform mat4 u_mvMatrix;\nuniform mat3 u_nMatrix;\n"
                                           "attribute vec4 a_vertex;\n"
                                           "void main() { gl_Position = u_mvMatrix * a_vertex + vec4(u_nMatrix[0]"
                                           " + u_nMatrix[1] + u_nMatrix[2], 0.0); }\n");
    ASSERT_TRUE(effect->attach(states.get()));
    YGLOpenGLProgram* program = programOf(effect.get());
    program->activate();
    auto uniform = [&](const char* name, int count) {
        // Filled with -1 so that a uniform that is not read cannot look like the zeros expected
        // below.
        std::vector<float> values(size_t(count), -1.0f);
        glGetUniformfv(program->name(), glGetUniformLocation(program->name(), name), values.data());
        return values;
    };
    // A scale by (2, 4, 0.5) first, so that the zeros below are written, not left over.
    const std::vector<float> scale = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    ASSERT_TRUE(effect->setMVMatrixAndNormal(scale.data()));
    // For a pure scale the normal matrix, the inverse transpose of the upper 3 by 3 part, has the
    // reciprocals on its diagonal: 1/2, 1/4 and 1/0.5 = 2.
    EXPECT_EQ(uniform("u_nMatrix", 9), std::vector<float>({0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2}));
    // Its third column a multiple of the first: determinant 0.
    const std::vector<float> singular = {1, 2, 3, 0, 4, 5, 6, 0, 2, 4, 6, 0, 7, 8, 9, 1};
    // The columns are (1, 2, 3), (4, 5, 6) and (2, 4, 6), so no inverse exists. The call still
    // succeeds: the matrix goes up unchanged and the normal matrix becomes zeros.
    EXPECT_TRUE(effect->setMVMatrixAndNormal(singular.data()));
    EXPECT_EQ(uniform("u_mvMatrix", 16), singular);
    EXPECT_EQ(uniform("u_nMatrix", 9), std::vector<float>(9, 0.0f));
}
