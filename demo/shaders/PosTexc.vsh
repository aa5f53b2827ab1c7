// Position and texture: passes the quad's colour and texture coordinates on.
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_uv = a_texCoord;
}
