import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { FakeBridgeClient } from '../fakeBridge';
import { DeveloperView, parseArguments } from './DeveloperView';

describe('developer cockpit', () => {
  it.each([
    ['', { ok: true, value: undefined }],
    ['  {"name": "ZCL_A"} ', { ok: true, value: { name: 'ZCL_A' } }],
    ['[1]', { ok: false }],
    ['"text"', { ok: false }],
    ['{name:', { ok: false }],
  ])('reads the arguments %j', (text, want) => {
    expect(parseArguments(text)).toMatchObject(want);
  });

  it('sends the call and shows the request and the answer as JSON', async () => {
    const client = new FakeBridgeClient();
    render(<DeveloperView client={client} scopes={['code']} />);
    fireEvent.change(screen.getByLabelText('Tool'), { target: { value: 'get-class' } });
    fireEvent.change(screen.getByLabelText('Arguments (JSON object)'), {
      target: { value: '{"name":"ZCL_DEMO_CLASS"}' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Call' }));
    await waitFor(() => expect(screen.getByLabelText('Answer')).toHaveTextContent('"ok": true'));
    const sent = JSON.parse(screen.getByLabelText('Request').textContent ?? '');
    expect(sent).toMatchObject({
      scope: 'code',
      tool: 'get-class',
      arguments: { name: 'ZCL_DEMO_CLASS' },
    });
    expect(sent.requestId).toMatch(/^req-[0-9a-f]{12}$/);
  });

  it('refuses arguments that are not one object, next to the field, without calling', () => {
    const client = new FakeBridgeClient();
    render(<DeveloperView client={client} scopes={['code']} />);
    fireEvent.change(screen.getByLabelText('Tool'), { target: { value: 'get-class' } });
    fireEvent.change(screen.getByLabelText('Arguments (JSON object)'), {
      target: { value: '[1]' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Call' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Arguments must be one JSON object');
    expect(screen.getByLabelText('Request')).toHaveTextContent('—');
  });
});
