// Linux backend of the platform layer.
namespace tovi::linux_backend {}
