// In-memory backend of the platform layer, used by the tests.
namespace tovi::fake {}
