// The handle owner that GoogleTest's Windows death tests hold their pipe,
// event and process handles in. GoogleTest declares it only in its
// thread-safe form, which the Windows build leaves out (GoogleTest.cmake),
// so its library build gets this one through -include.

#ifndef VRL_GOOGLETESTAUTOHANDLE_H
#define VRL_GOOGLETESTAUTOHANDLE_H

#include <windows.h>

namespace testing
{
namespace internal
{
class AutoHandle
{
public:
	typedef void* Handle;

	AutoHandle() : m_hHandle(INVALID_HANDLE_VALUE) {}
	explicit AutoHandle(Handle handle) : m_hHandle(handle) {}
	~AutoHandle() { Reset(); }
	AutoHandle(const AutoHandle&) = delete;
	AutoHandle& operator=(const AutoHandle&) = delete;

	Handle Get() const { return m_hHandle; }
	void Reset() { Reset(INVALID_HANDLE_VALUE); }
	void Reset(Handle handle)
	{
		if (handle == m_hHandle)
			return;
		if (m_hHandle && m_hHandle != INVALID_HANDLE_VALUE)
			CloseHandle(m_hHandle);
		m_hHandle = handle;
	}

private:
	Handle m_hHandle;
};
} // namespace internal
} // namespace testing

#endif
