import { describe, expect, it } from 'vitest';
import { newFlowId } from './draft';

describe('newFlowId', () => {
  it.each([
    [0, 'flow-000000'],
    [0.00001, 'flow-0000a7'],
    [0.5, 'flow-800000'],
    [0.99999999, 'flow-ffffff'],
  ])('random %d gives %s', (r, id) => {
    expect(newFlowId(() => r)).toBe(id);
  });
});
